#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Offline speech recognition with PocketSphinx over the models installed on this computer
// (Debian's pocketsphinx-en-us gives "en-US"). Audio is 16 kHz mono signed 16-bit PCM.
//
// A recogniser decodes one utterance at a time and is not thread-safe: one thread at a time.
// Loading a model takes about a second, so keep a recogniser for many utterances.
class SpeechRecognizer
{
public:
    // Where the distribution installs PocketSphinx models.
    static QString defaultModelDirectory();
    // Locale identifiers ("en-US") of the complete models in `modelDirectory`, sorted. A model is
    // a folder named after its locale in lower case ("en-us") holding the acoustic model in a
    // folder of the same name, the language model "<name>.lm.bin" and one "*.dict" dictionary.
    static QStringList installedLocales(const QString &modelDirectory = defaultModelDirectory());
    // Null when no complete model for the locale is installed or it does not load.
    static std::unique_ptr<SpeechRecognizer>
    create(const QString &localeId, const QString &modelDirectory = defaultModelDirectory());

    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer &) = delete;
    SpeechRecognizer &operator=(const SpeechRecognizer &) = delete;

    QString localeId() const;

    // The calls below return false (or nothing) when the decoder fails.
    bool beginUtterance();
    // Whole samples only: an odd trailing byte is the caller's to keep for the next call.
    bool process(QByteArrayView samples);
    // The best transcription of the utterance so far, words in lower case separated by spaces.
    QString hypothesis() const;
    // Whether the voice-activity detector hears speech now. After speech it turns false once
    // the speaker has been silent for SilenceToEndUtterance.
    bool inSpeech() const;
    // Ends the utterance with a last, complete search and returns its transcription.
    std::optional<QString> endUtterance();

    // Silence that ends an utterance: long enough for a pause between words or to think.
    static constexpr int SilenceToEndUtteranceMs = 1000;

private:
    struct Private;
    explicit SpeechRecognizer(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};
