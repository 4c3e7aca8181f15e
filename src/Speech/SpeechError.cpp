#include "Speech/SpeechError.h"

QString SpeechError::localizedDescription() const
{
    switch (kind) {
    case Kind::Microphone:
        return QStringLiteral("Нет доступа к микрофону. Системные настройки → "
                              "Конфиденциальность и безопасность → Микрофон.");
    case Kind::Unavailable:
        return QStringLiteral("Распознавание речи недоступно для выбранного языка.");
    case Kind::AudioEngine:
        return QStringLiteral("Не удалось запустить микрофон.");
    }
    return {};
}
