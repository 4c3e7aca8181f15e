#pragma once

#include <QString>

#include <memory>
#include <optional>

class AudioInput;
class SpeechRecognizer;
struct SpeechModel;

// Voice input's engine lives in a plugin of its own (`<libdir>/brimlet/brimlet-speech.so`): the
// recogniser on PocketSphinx (with BLAS and LAPACK) and the microphone on Qt Multimedia (with
// the sound server's client and its codecs). It is loaded the first time voice input starts,
// so none of those libraries is mapped by the program's start. Once loaded it stays loaded.
//
// Thread-safe: the microphone is made on the main thread, the recogniser on the speech engine's
// worker thread.
class AudioEnginePlugin
{
public:
    AudioEnginePlugin() = delete;

    // Loads the plugin unless it is loaded; why it cannot be ("<path> is missing", or the
    // loader's own words), or nothing. A failed load is tried again at the next call.
    static std::optional<QString> loadProblem();
    // Null when the plugin cannot be loaded or the model does not load.
    static std::unique_ptr<SpeechRecognizer> makeRecognizer(const SpeechModel &model);
    // The default audio input; null when the plugin cannot be loaded.
    static std::unique_ptr<AudioInput> makeInput();

    // Where the plugin is looked for: beside the program, in its library folder.
    static QString path();
    // Looks for the plugin at `path` from now on (tests point it at a missing file); one loaded
    // before stays loaded but is no longer used. An empty path goes back to the default.
    static void setPath(const QString &path);
};
