#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringView>
#include <optional>

// Where the model client finds the user's API key. It is asked at the start of every request, so
// a key saved in the settings is used by the next question. The key store of the application
// implements it; tests pass their own.
class ApiKeySource
{
public:
    virtual ~ApiKeySource() = default;

    // The stored key, or nothing when none is stored. Runs on the caller's thread.
    virtual QCoro::Task<std::optional<QString>> apiKey() = 0;

    // A key is sent in an HTTP header as it stands: a line break or another control character
    // inside it would end that header and start others, so such a key is never stored or sent.
    static bool isSafeKey(QStringView key)
    {
        for (const char32_t c : key.toUcs4()) {
            switch (QChar::category(c)) {
            case QChar::Other_Control:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                return false;
            default:
                break;
            }
        }
        return true;
    }
};
