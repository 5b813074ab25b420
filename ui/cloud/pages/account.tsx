// The account page "Konto & Cloud": the sign-in form while signed out, the account card while signed in.
import { PageHeader } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { AccountCard } from '../account-card';
import { SignInForm } from '../sign-in-form';
import '../account.css';

export default function AccountPage() {
  const signedIn = useAppStore((s) => s.device.account !== undefined);
  return (
    <div className="cloud-page">
      <PageHeader eyebrow="Konto & Cloud" title={signedIn ? 'Ihr Konto' : 'Anmelden'} />
      {signedIn ? <AccountCard /> : <SignInForm />}
      <div className="cloud-notes">
        <p>Ihr Passwort verlässt dieses Gerät nie. Daraus wird lokal ein Schlüssel berechnet, mit dem Ihre Daten verschlüsselt werden, bevor sie in die Cloud gehen.</p>
        <p>Bei jeder Anmeldung erhalten Sie zusätzlich einen Code per E-Mail.</p>
        <p>Vergessen Sie Ihr Passwort, kann niemand – auch wir nicht – Ihre Cloud-Daten wiederherstellen. Die Daten auf diesem Gerät bleiben erhalten.</p>
      </div>
    </div>
  );
}
