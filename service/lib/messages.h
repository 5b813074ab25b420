// The German texts the service answers with. The interface shows them as they stand.
#pragma once

#include <string>

namespace kestrel::msg {

// Puts `value` in place of "{0}".
inline std::string fill(const char* text, const std::string& value) {
  std::string out = text;
  const auto at = out.find("{0}");
  if (at != std::string::npos) out.replace(at, 3, value);
  return out;
}

inline constexpr const char* kBadRequest = "Die Anfrage ist ungültig.";
inline constexpr const char* kBadEmail = "Bitte geben Sie eine gültige E-Mail-Adresse ein.";
inline constexpr const char* kAccountExists = "Für diese E-Mail-Adresse besteht bereits ein Konto.";
inline constexpr const char* kWrongLogin = "E-Mail-Adresse oder Passwort ist falsch.";
inline constexpr const char* kWrongPassword = "Das Passwort ist falsch.";
inline constexpr const char* kUnknownChallenge =
    "Diese Anmeldung ist nicht mehr gültig. Bitte beginnen Sie von vorn.";
inline constexpr const char* kWrongCode = "Der Code ist falsch.";
inline constexpr const char* kWrongCodeTries = "Der Code ist falsch. Noch {0} Versuche.";
inline constexpr const char* kWrongCodeLastTry = "Der Code ist falsch. Noch 1 Versuch.";
inline constexpr const char* kCodeExpired =
    "Der Code ist abgelaufen. Bitte fordern Sie einen neuen Code an.";
inline constexpr const char* kTooManyTries =
    "Zu viele falsche Versuche. Bitte melden Sie sich erneut an.";
inline constexpr const char* kResendTooSoon =
    "Bitte warten Sie noch {0} Sekunden, bevor Sie einen neuen Code anfordern.";
inline constexpr const char* kResendTooSoonOne =
    "Bitte warten Sie noch 1 Sekunde, bevor Sie einen neuen Code anfordern.";
inline constexpr const char* kTooManyRequests =
    "Zu viele Versuche. Bitte warten Sie {0} Sekunden und versuchen Sie es dann erneut.";
inline constexpr const char* kTooManyRequestsOne =
    "Zu viele Versuche. Bitte warten Sie 1 Sekunde und versuchen Sie es dann erneut.";
inline constexpr const char* kMailFailed =
    "Die E-Mail mit dem Code konnte nicht versendet werden. Bitte versuchen Sie es erneut.";
inline constexpr const char* kNoVault = "Keine Cloud-Daten vorhanden.";
inline constexpr const char* kVaultConflict =
    "Die Cloud-Daten wurden inzwischen auf einem anderen Gerät geändert.";
inline constexpr const char* kNoChatKeys = "Für dieses Konto sind keine Chat-Schlüssel hinterlegt.";
inline constexpr const char* kChatKeysExist =
    "Für dieses Konto sind bereits Chat-Schlüssel hinterlegt.";
inline constexpr const char* kUnknownPerson = "Unter dieser E-Mail-Adresse ist kein Konto bekannt.";
inline constexpr const char* kUnknownAccount = "Dieses Konto besteht nicht mehr.";
inline constexpr const char* kNotFound = "Diese Adresse kennt der Dienst nicht.";
inline constexpr const char* kTooLarge = "Die Daten sind zu gross.";
inline constexpr const char* kHeaderTooLarge = "Die Anfrage ist zu gross.";
inline constexpr const char* kCompressedBody = "Komprimierte Anfragen nimmt der Dienst nicht an.";
inline constexpr const char* kLengthRequired = "Die Anfrage muss ihre Länge angeben.";
inline constexpr const char* kInternal =
    "Interner Fehler des Dienstes. Bitte später erneut versuchen.";
// Field validation: {0} is the field's wire name.
inline constexpr const char* kBadField = "Die Anfrage ist ungültig: «{0}» fehlt oder ist ungültig.";

}  // namespace kestrel::msg
