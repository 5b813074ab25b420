export {
  PageHeader,
  Section,
  FigureRow,
  Figure,
  Button,
  IconButton,
  Field,
  TextInput,
  Select,
  Tabs,
  Switch,
  Amount,
  Num,
  EmptyState,
  MonthSwitcher,
} from './blocks';
export type { ButtonVariant } from './blocks';
export { DateField } from './date-field';
export type { DateFieldProps } from './date-field';
export { Modal } from './modal';
export type { ModalProps } from './modal';
export { askChoice, confirmAction } from './choice';
export type { ChoiceAnswer } from './choice';
