#include "Speech/SpeechError.h"

QString SpeechError::localizedDescription() const
{
    switch (kind) {
    case Kind::Microphone:
        // Linux has no per-application microphone permission: the way back is the desktop's
        // sound settings, where the input device is chosen and unmuted.
        return QStringLiteral("Нет доступа к микрофону. Системные настройки → Звук → Вход.");
    case Kind::Unavailable:
        return QStringLiteral("Распознавание речи недоступно для выбранного языка.");
    case Kind::AudioEngine:
        return QStringLiteral("Не удалось запустить микрофон.");
    case Kind::EngineMissing:
        return QStringLiteral("Распознавание речи не загрузилось: ") + detail;
    }
    return {};
}
