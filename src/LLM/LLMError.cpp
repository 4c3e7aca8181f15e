/*
 * Builds the typed failures and turns them into text for the user. Each factory fills in what its
 * kind needs and leaves status at 0 and message empty otherwise; description() then picks a fixed
 * sentence or the stored message by kind. A new kind therefore needs both a factory and a case in
 * that switch.
 */
#include "LLMError.h"

#include "Platform/Desktop/TrayAvailability.h"

LLMError LLMError::http(int status, const QString &message)
{
    return {Kind::Http, status, message};
}

LLMError LLMError::api(const QString &message)
{
    return {Kind::Api, 0, message};
}

LLMError LLMError::missingKey()
{
    return {Kind::MissingKey, 0, {}};
}

LLMError LLMError::network(const QString &message)
{
    return {Kind::Network, 0, message};
}

LLMError LLMError::timedOut()
{
    return {Kind::TimedOut, 0, {}};
}

LLMError LLMError::cancelled()
{
    return {Kind::Cancelled, 0, {}};
}

LLMError LLMError::incomplete()
{
    return {Kind::Incomplete, 0, {}};
}

// The host travels in the message field, and description() sets it inside a sentence, so message
// alone is no readable text for this kind.
LLMError LLMError::insecureEndpoint(const QString &host)
{
    return {Kind::InsecureEndpoint, 0, host};
}

// http(500, "boom") reads "Error 500: boom", while http(401, "boom") drops the message for the
// fixed line.
QString LLMError::description() const
{
    switch (kind) {
    case Kind::Http:
        // The server's text for a refused key is of no use to the user.
        if (status == 401)
            return QStringLiteral("Invalid API key.");
        return QStringLiteral("Error ") + QString::number(status) + QStringLiteral(": ") + message;
    case Kind::Api:
        return message;
    case Kind::MissingKey:
        // The tray is asked when the text is made, not when the error is created, so the advice
        // fits the desktop at that moment.
        return missingKeyText(TrayAvailability::shared().isAvailable());
    case Kind::Network:
        return message;
    case Kind::TimedOut:
        return QStringLiteral("The request timed out.");
    case Kind::Cancelled:
        return QStringLiteral("The request was cancelled.");
    case Kind::Incomplete:
        return QStringLiteral(
            "The answer was cut off: the connection ended before it was complete.");
    case Kind::InsecureEndpoint:
        return QStringLiteral("Not sent: ANTHROPIC_BASE_URL uses plain http for ") + message
            + QStringLiteral(". Use https (plain http only for this computer).");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about a kind without a case.
    return message;
}

QString LLMError::missingKeyText(bool trayAvailable)
{
    // Without a tray there is no menu to send the user to; the launcher's action and the command
    // line reach Settings on every desktop.
    if (trayAvailable)
        return QStringLiteral("API key is missing. Open Settings… from the menu.");
    return QStringLiteral(
        "API key is missing. Open Settings… with brimlet --settings or the launcher's Settings "
        "action.");
}
