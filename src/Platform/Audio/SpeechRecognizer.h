#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The files of one installed speech model, found by SpeechRecognizer::create().
struct SpeechModel
{
    QString localeId; // "en-US"
    QString acoustic; // folder of the acoustic model
    QString language; // the language model "<name>.lm.bin"
    QString dictionary; // the pronunciation dictionary "*.dict"
    int silenceToEndUtteranceMs = 0;
};

// Offline speech recognition with PocketSphinx over the models installed on this computer
// (Debian's pocketsphinx-en-us gives "en-US"). Audio is 16 kHz mono signed 16-bit PCM.
//
// The recogniser itself lives in the audio engine plugin (AudioEnginePlugin), loaded at the first
// create(): listing the installed models needs nothing of it.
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
    // Null when no complete model for the locale is installed, it does not load, or the audio
    // engine plugin cannot be loaded (AudioEnginePlugin::loadProblem() says why).
    static std::unique_ptr<SpeechRecognizer>
    create(const QString &localeId, const QString &modelDirectory = defaultModelDirectory());

    SpeechRecognizer() = default;
    virtual ~SpeechRecognizer() = default;
    SpeechRecognizer(const SpeechRecognizer &) = delete;
    SpeechRecognizer &operator=(const SpeechRecognizer &) = delete;

    virtual QString localeId() const = 0;

    // The calls below return false (or nothing) when the decoder fails.
    virtual bool beginUtterance() = 0;
    // Whole samples only: an odd trailing byte is the caller's to keep for the next call.
    virtual bool process(QByteArrayView samples) = 0;
    // The best transcription of the utterance so far, words in lower case separated by spaces.
    virtual QString hypothesis() const = 0;
    // Whether the voice-activity detector hears speech now. After speech it turns false once
    // the speaker has been silent for SilenceToEndUtterance.
    virtual bool inSpeech() const = 0;
    // Ends the utterance with a last, complete search and returns its transcription.
    virtual std::optional<QString> endUtterance() = 0;

    // Silence that ends an utterance: long enough for a pause between words or to think.
    static constexpr int SilenceToEndUtteranceMs = 1000;
};
