// The German texts the service answers with. The interface shows them as they stand.
#pragma once

#include <string>

namespace kestrel::msg {

// Puts `value` in place of "{0}".
inline std::string fill(const char* text, const std::string& value) {
  // Works on a copy and replaces only the first "{0}". A text with no placeholder comes back
  // unchanged, and a second "{0}" would stay as written.
  std::string out = text;
  const auto at = out.find("{0}");
  if (at != std::string::npos) out.replace(at, 3, value);
  return out;
}

// The general rejection text, for a request that is malformed as a whole; kBadField below names a
// single field.
inline constexpr const char* kBadRequest = "Die Anfrage ist ungültig.";
inline constexpr const char* kBadEmail = "Bitte geben Sie eine gültige E-Mail-Adresse ein.";
inline constexpr const char* kAccountExists = "Für diese E-Mail-Adresse besteht bereits ein Konto.";
inline constexpr const char* kWrongLogin = "E-Mail-Adresse oder Passwort ist falsch.";
inline constexpr const char* kWrongPassword = "Das Passwort ist falsch.";
inline constexpr const char* kUnknownChallenge =
    "Diese Anmeldung ist nicht mehr gültig. Bitte beginnen Sie von vorn.";
inline constexpr const char* kWrongCode = "Der Code ist falsch.";
// Pairs with kWrongCodeLastTry. The caller picks that text when one try is left, because the noun
// takes its singular form there and fill only puts in the number.
inline constexpr const char* kWrongCodeTries = "Der Code ist falsch. Noch {0} Versuche.";
inline constexpr const char* kWrongCodeLastTry = "Der Code ist falsch. Noch 1 Versuch.";
inline constexpr const char* kCodeExpired =
    "Der Code ist abgelaufen. Bitte fordern Sie einen neuen Code an.";
inline constexpr const char* kTooManyTries =
    "Zu viele falsche Versuche. Bitte melden Sie sich erneut an.";
// Pairs with kResendTooSoonOne, the text for exactly one second, for the same singular reason.
inline constexpr const char* kResendTooSoon =
    "Bitte warten Sie noch {0} Sekunden, bevor Sie einen neuen Code anfordern.";
inline constexpr const char* kResendTooSoonOne =
    "Bitte warten Sie noch 1 Sekunde, bevor Sie einen neuen Code anfordern.";
inline constexpr const char* kMailFailed =
    "Die E-Mail mit dem Code konnte nicht versendet werden. Bitte versuchen Sie es erneut.";
inline constexpr const char* kNoVault = "Keine Cloud-Daten vorhanden.";
// Answers a save of cloud data that was made against a state another device has since changed.
inline constexpr const char* kVaultConflict =
    "Die Cloud-Daten wurden inzwischen auf einem anderen Gerät geändert.";
inline constexpr const char* kNoChatKeys = "Für dieses Konto sind keine Chat-Schlüssel hinterlegt.";
inline constexpr const char* kChatKeysExist =
    "Für dieses Konto sind bereits Chat-Schlüssel hinterlegt.";
// The e-mail address named in the request belongs to no account.
inline constexpr const char* kUnknownPerson = "Unter dieser E-Mail-Adresse ist kein Konto bekannt.";
inline constexpr const char* kUnknownAccount = "Dieses Konto besteht nicht mehr.";
inline constexpr const char* kNotFound = "Diese Adresse kennt der Dienst nicht.";
// Used when request data is over a size limit.
inline constexpr const char* kTooLarge = "Die Daten sind zu gross.";
inline constexpr const char* kInternal =
    "Interner Fehler des Dienstes. Bitte später erneut versuchen.";
// Field validation: {0} is the field's wire name.
inline constexpr const char* kBadField = "Die Anfrage ist ungültig: «{0}» fehlt oder ist ungültig.";

// Collaboration: conversations, the organisation, notes and mandates.
inline constexpr const char* kUnknownConversation = "Dieses Gespräch gibt es nicht.";
inline constexpr const char* kUnknownUser = "Diese Person hat kein Konto bei Kestrel.";
inline constexpr const char* kNoChatSetUp = "Bitte richten Sie zuerst den Chat ein.";
inline constexpr const char* kPersonWithoutChat =
    "Diese Person hat den Chat noch nicht eingerichtet.";
inline constexpr const char* kOwnerOnly = "Das darf nur der Besitzer des Gesprächs.";
inline constexpr const char* kAlreadyMember = "Diese Person ist bereits Mitglied.";
inline constexpr const char* kNotAMember = "Diese Person ist kein Mitglied.";
inline constexpr const char* kDirectPair = "Eine Direktnachricht hat genau zwei Personen.";
// {0} is the highest member count allowed, put in with fill.
inline constexpr const char* kTooManyMembers = "Es sind höchstens {0} Mitglieder möglich.";
// NoteStore returns this with status 409 when a note's keyVersion is not the member's current key
// version.
inline constexpr const char* kKeyVersionStale =
    "Der Schlüssel wurde inzwischen erneuert. Bitte laden Sie neu und versuchen Sie es erneut.";
// Answers a change whose key grants were built for a set of members that has changed since.
inline constexpr const char* kGrantsMismatch =
    "Die Mitglieder haben sich inzwischen geändert. Bitte laden Sie neu und versuchen Sie es "
    "erneut.";
inline constexpr const char* kDuplicateGrant =
    "Die Anfrage ist ungültig: ein Schlüssel ist mehrfach angegeben.";
inline constexpr const char* kNeedOwnKey =
    "Die Anfrage ist ungültig: der Schlüssel für Sie selbst fehlt.";
// Removing oneself is refused with this text, which points the person to the leave action.
inline constexpr const char* kRemoveSelf = "Um selbst zu gehen, wählen Sie «Verlassen».";
inline constexpr const char* kNoOrganisation = "Sie gehören zu keiner Organisation.";
inline constexpr const char* kOrganisationExists = "Sie gehören bereits zu einer Organisation.";
inline constexpr const char* kPersonInOrganisation =
    "Diese Person gehört bereits zu einer Organisation.";
inline constexpr const char* kAdminsOnly = "Das dürfen nur Besitzer und Administratoren.";
inline constexpr const char* kOrgOwnerOnly = "Das darf nur der Besitzer der Organisation.";
inline constexpr const char* kOwnerStays =
    "Der Besitzer kann die Organisation nicht verlassen.";
inline constexpr const char* kOwnerUntouchable =
    "Der Besitzer lässt sich weder entfernen noch in seiner Rolle ändern.";
// Returned with 404 both for a malformed note id and for an id that is not found in the caller's
// organisation.
inline constexpr const char* kUnknownNote = "Diese Notiz gibt es nicht.";
// NoteStore returns this with 403 when the caller is neither the note's author nor a member for
// whom manages() holds.
inline constexpr const char* kNoteAuthorOnly =
    "Notizen ändern nur ihre Verfasser, Besitzer und Administratoren.";
inline constexpr const char* kUnknownMandate = "Dieses Mandat gibt es nicht.";
inline constexpr const char* kMandateReadOnly =
    "Mit dem Recht «Lesen» lässt sich das Mandat nicht ändern.";
inline constexpr const char* kMandateManagersOnly =
    "Das dürfen nur Personen mit dem Recht «Verwalten».";
inline constexpr const char* kMandateConflict =
    "Das Mandat wurde inzwischen von einer anderen Person geändert. Bitte laden Sie neu.";
// Answers a change that would leave a mandate without anyone holding the "Verwalten" right.
inline constexpr const char* kLastManager =
    "Ein Mandat braucht mindestens eine Person mit dem Recht «Verwalten».";
inline constexpr const char* kNoAccess = "Diese Person hat keinen Zugriff auf das Mandat.";

}  // namespace kestrel::msg
