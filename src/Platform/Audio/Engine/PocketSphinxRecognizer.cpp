/*
 * Decodes 16-bit samples with PocketSphinx, one utterance at a time. load() builds a configuration
 * and a decoder and keeps both in Private, whose inUtterance flag gates the later calls:
 * beginUtterance() sets it, process() feeds samples, hypothesis() and inSpeech() look at the
 * running result, and endUtterance() clears it and returns the final text. Without a running
 * utterance those calls return false or nothing and do not touch the decoder.
 */
#include "PocketSphinxRecognizer.h"

#include <QFile>
#include <QLoggingCategory>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <pocketsphinx.h>
#include <sphinxbase/err.h>

Q_LOGGING_CATEGORY(lcSpeech, "app.brimlet.Speech")

namespace {

// Set while the decoder does something whose complaints mean nothing.
thread_local bool t_quiet = false;

// The library chats on stderr at every load; only its errors are worth passing on.
void forwardSphinxErrors(void *, err_lvl_t level, const char *format, ...)
{
    // Levels rise with severity, so information and warnings stop here.
    if (level < ERR_ERROR || t_quiet)
        return;
    // vsnprintf cuts a longer message to 511 bytes and still terminates it.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCWarning(lcSpeech).noquote() << "PocketSphinx:" << QString::fromLocal8Bit(text).trimmed();
}

void routeSphinxLog()
{
    // Later loads skip the setup, and two threads loading at once cannot both run it.
    static std::once_flag once;
    std::call_once(once, [] {
        err_set_logfp(nullptr); // also silences the configuration dump at every load
        err_set_callback(forwardSphinxErrors, nullptr);
    });
}

} // namespace

struct PocketSphinxRecognizer::Private
{
    QString localeId;
    cmd_ln_t *config = nullptr;
    ps_decoder_t *decoder = nullptr;
    bool inUtterance = false;

    // Either pointer may be null when load() gives up halfway. The decoder goes before the
    // configuration it was made from.
    ~Private()
    {
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
    }
};

std::unique_ptr<PocketSphinxRecognizer> PocketSphinxRecognizer::load(const SpeechModel &model)
{
    routeSphinxLog();
    auto d = std::make_unique<Private>();
    d->localeId = model.localeId;
    const QByteArray acoustic = QFile::encodeName(model.acoustic);
    const QByteArray language = QFile::encodeName(model.language);
    const QByteArray dictionary = QFile::encodeName(model.dictionary);
    // The detector counts 10 ms frames of silence before it declares the speech over.
    const QByteArray postSpeech = QByteArray::number(model.silenceToEndUtteranceMs / 10);
    // A silence of 1000 ms becomes 100 frames. TRUE makes an unknown option an error, and the
    // closing nullptr ends the variable argument list.
    d->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                            language.constData(), "-dict", dictionary.constData(),
                            "-vad_postspeech", postSpeech.constData(), nullptr);
    if (!d->config)
        return nullptr;
    d->decoder = ps_init(d->config);
    if (!d->decoder) {
        qCWarning(lcSpeech) << "The speech model for" << d->localeId << "did not load";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<PocketSphinxRecognizer>(new PocketSphinxRecognizer(std::move(d)));
}

PocketSphinxRecognizer::PocketSphinxRecognizer(std::unique_ptr<Private> d)
    : d(std::move(d))
{
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

QString PocketSphinxRecognizer::localeId() const
{
    return d->localeId;
}

bool PocketSphinxRecognizer::beginUtterance()
{
    // PocketSphinx cannot start an utterance while another is running, so an unfinished one is
    // ended and its text dropped.
    if (d->inUtterance)
        ps_end_utt(d->decoder);
    // After a failed start the flag stays false, and process() refuses samples.
    d->inUtterance = ps_start_utt(d->decoder) >= 0;
    return d->inUtterance;
}

bool PocketSphinxRecognizer::process(QByteArrayView samples)
{
    if (!d->inUtterance)
        return false;
    // The division rounds down: 641 bytes make 320 samples, and the last byte is not decoded.
    const auto count = size_t(samples.size()) / sizeof(int16);
    if (count == 0)
        return true;
    // The two FALSE arguments ask for the search to run now and say that this block is not the
    // whole utterance.
    return ps_process_raw(d->decoder, reinterpret_cast<const int16 *>(samples.data()), count, FALSE,
                          FALSE)
        >= 0;
}

QString PocketSphinxRecognizer::hypothesis() const
{
    if (!d->inUtterance)
        return {};
    int32 score = 0;
    const char *text = ps_get_hyp(d->decoder, &score);
    return text ? QString::fromUtf8(text).simplified() : QString();
}

bool PocketSphinxRecognizer::inSpeech() const
{
    return d->inUtterance && ps_get_in_speech(d->decoder);
}

std::optional<QString> PocketSphinxRecognizer::endUtterance()
{
    if (!d->inUtterance)
        return std::nullopt;
    // Cleared before the decoder is asked, so even a failed end requires a new beginUtterance().
    d->inUtterance = false;
    // The last search over a very short utterance (stopped at once) complains though it ends
    // well; a real failure shows in the result.
    t_quiet = true;
    const int ended = ps_end_utt(d->decoder);
    int32 score = 0;
    const char *text = ended >= 0 ? ps_get_hyp(d->decoder, &score) : nullptr;
    t_quiet = false;
    if (ended < 0)
        return std::nullopt;
    // An empty string means that the search ended well but recognised nothing; a failure returned
    // nothing above.
    return text ? QString::fromUtf8(text).simplified() : QString();
}

// The plugin's entry points (AudioEnginePlugin loads them).
extern "C" Q_DECL_EXPORT SpeechRecognizer *brimletMakeSpeechRecognizer(const SpeechModel *model)
{
    // Ownership passes to the caller as a raw pointer; AudioEnginePlugin puts it back into a
    // unique_ptr.
    return PocketSphinxRecognizer::load(*model).release();
}
