import { useEffect, useState, type FormEvent } from 'react';
import { Button, Field, Tabs, TextInput } from '../core/kit';
import { useAppStore } from '../core/store';
import { CODE_LENGTH, completeSignIn, MIN_PASSWORD, RESEND_SECONDS, resendCode, submitCredentials, type SignInMode } from './sign-in';
import { codeInput, credentialsReady, formMessage } from './sync-status';

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function SignInForm() {
  const toast = useAppStore((s) => s.toast);
  const [mode, setMode] = useState<SignInMode>('login');
  const [step, setStep] = useState<'form' | 'code'>('form');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const [terms, setTerms] = useState(false);
  const [code, setCode] = useState('');
  const [challengeId, setChallengeId] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [countdown, setCountdown] = useState(0);

  const counting = countdown > 0;
  useEffect(() => {
    if (!counting) return;
    const t = setInterval(() => setCountdown((n) => Math.max(0, n - 1)), 1000);
    return () => clearInterval(t);
  }, [counting]);

  const ready = credentialsReady({ mode, email, password, repeat, terms, busy, minLength: MIN_PASSWORD });
  const message = formMessage({ mode, password, repeat, error, minLength: MIN_PASSWORD });

  async function submit(e: FormEvent) {
    e.preventDefault();
    if (!ready) return;
    setBusy(true);
    setError('');
    try {
      const id = await submitCredentials(mode, email.trim(), password);
      setChallengeId(id);
      setCode('');
      setStep('code');
      setCountdown(RESEND_SECONDS);
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  }

  async function confirm(e: FormEvent) {
    e.preventDefault();
    if (code.length !== CODE_LENGTH || busy) return;
    setBusy(true);
    setError('');
    try {
      await completeSignIn(challengeId, code, password);
      setPassword('');
      setRepeat('');
      toast(mode === 'register' ? 'Konto erstellt und E-Mail bestätigt.' : 'Angemeldet.');
    } catch (err) {
      const text = errorText(err);
      setError(text);
      // Once the account is set the page shows the account card, so the form's line is gone.
      if (useAppStore.getState().device.account) toast(text, 'error');
    } finally {
      setBusy(false);
    }
  }

  async function resend() {
    setError('');
    try {
      await resendCode(challengeId);
      setCountdown(RESEND_SECONDS);
      toast('Neuer Code gesendet.');
    } catch (err) {
      setError(errorText(err));
    }
  }

  if (step === 'code') {
    return (
      <form className="cloud-form" onSubmit={confirm} data-testid="code-form">
        <p className="cloud-text">{`Wir haben Ihnen einen 6-stelligen Code an ${email.trim()} geschickt. Er ist 10 Minuten gültig.`}</p>
        <Field label="Code aus der E-Mail">
          <TextInput
            className="cloud-code"
            value={code}
            onChange={(e) => setCode(codeInput(e.target.value, CODE_LENGTH))}
            inputMode="numeric"
            autoComplete="one-time-code"
            placeholder={'\u00B7'.repeat(CODE_LENGTH)}
            maxLength={CODE_LENGTH * 4}
            autoFocus
          />
        </Field>
        {error && <div className="cloud-message">{error}</div>}
        <div className="button-row">
          <Button type="submit" variant="primary" disabled={code.length !== CODE_LENGTH || busy}>
            {busy ? 'Prüfe …' : 'Bestätigen'}
          </Button>
          <Button variant="outline" disabled={countdown > 0 || busy} onClick={() => void resend()}>
            {countdown > 0 ? `Neuer Code in ${countdown} s` : 'Code erneut senden'}
          </Button>
          <Button
            variant="ghost"
            disabled={busy}
            onClick={() => {
              setStep('form');
              setCode('');
              setError('');
            }}
          >
            Zurück
          </Button>
        </div>
      </form>
    );
  }

  return (
    <form className="cloud-form" onSubmit={submit} data-testid="sign-in-form">
      <Tabs
        value={mode}
        options={[
          { value: 'login', label: 'Anmelden' },
          { value: 'register', label: 'Konto erstellen' },
        ]}
        onChange={(m) => {
          setMode(m);
          setError('');
        }}
      />
      <Field label="E-Mail">
        <TextInput type="email" value={email} onChange={(e) => setEmail(e.target.value)} placeholder="anna.muster@beispiel.ch" autoComplete="email" />
      </Field>
      <Field label="Passwort" hint={mode === 'register' ? `Mindestens ${MIN_PASSWORD} Zeichen. Am besten ein Satz, den nur Sie kennen.` : undefined}>
        <TextInput
          type="password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
          autoComplete={mode === 'register' ? 'new-password' : 'current-password'}
        />
      </Field>
      {mode === 'register' && (
        <>
          <Field label="Passwort wiederholen">
            <TextInput type="password" value={repeat} onChange={(e) => setRepeat(e.target.value)} autoComplete="new-password" />
          </Field>
          <label className="cloud-check">
            <input type="checkbox" checked={terms} onChange={(e) => setTerms(e.target.checked)} />
            <span>Ich akzeptiere die AGB und die Datenschutzerklärung von Kestrel.</span>
          </label>
        </>
      )}
      {message && <div className="cloud-message">{message}</div>}
      <div className="button-row">
        <Button type="submit" variant="primary" disabled={!ready}>
          {busy ? 'Sicherer Schlüssel wird berechnet …' : mode === 'register' ? 'Konto erstellen' : 'Weiter'}
        </Button>
      </div>
    </form>
  );
}
