// "Notizen" in Research: the organisation's theses on every security.
import { NotesList } from '../notes-list';
import { OrganisationFrame } from '../organisation-frame';
import { useOrganisation } from '../use-organisation';
import '../collab.css';

export default function NotesPage() {
  const state = useOrganisation();
  return (
    <OrganisationFrame eyebrow="Research" title="Notizen" state={state}>
      {(org) => (
        <>
          <p className="collab-intro">
            Anlagethesen pro Titel, im Team geteilt und Ende-zu-Ende verschlüsselt. Auf jeder Titelseite finden Sie die Notizen im Reiter «Notizen».
          </p>
          <NotesList org={org} me={state.me} />
        </>
      )}
    </OrganisationFrame>
  );
}
