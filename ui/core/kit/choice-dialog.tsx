import { Button } from './blocks';
import { answerChoice, useChoice } from './choice';
import { Modal } from './modal';

export function ChoiceDialog() {
  const { open, title, body, primary, secondary } = useChoice();
  return (
    <Modal
      open={open}
      onClose={() => answerChoice(null)}
      title={title}
      width={440}
      footer={
        <>
          <Button variant="ghost" onClick={() => answerChoice('secondary')}>
            {secondary}
          </Button>
          <Button variant="primary" onClick={() => answerChoice('primary')}>
            {primary}
          </Button>
        </>
      }
    >
      <p className="choice-body">{body}</p>
    </Modal>
  );
}
