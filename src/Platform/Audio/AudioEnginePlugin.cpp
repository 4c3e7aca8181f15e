#include "Platform/Audio/AudioEnginePlugin.h"

#include "Platform/Audio/AudioInput.h"
#include "Platform/Audio/SpeechRecognizer.h"

#include <QCoreApplication>
#include <QLibrary>

#include <mutex>

namespace {

using MakeRecognizer = SpeechRecognizer *(*)(const SpeechModel *);
using MakeInput = AudioInput *(*)();

struct Loader
{
    std::mutex mutex;
    QString path; // empty: the default
    // the library of the current path once it loaded; libraries are never unloaded, since the
    // objects they made may outlive a change of path
    QLibrary *library = nullptr;
    MakeRecognizer makeRecognizer = nullptr;
    MakeInput makeInput = nullptr;

    // With the mutex held.
    std::optional<QString> load()
    {
        if (library)
            return std::nullopt;
        auto *candidate = new QLibrary(path.isEmpty() ? AudioEnginePlugin::path() : path);
        const QString prefix = QStringLiteral("the speech engine could not be loaded: ");
        if (!candidate->load()) {
            const QString why = prefix + candidate->errorString();
            delete candidate;
            return why;
        }
        auto recognizer = reinterpret_cast<MakeRecognizer>(
            candidate->resolve("brimletMakeSpeechRecognizer"));
        auto input = reinterpret_cast<MakeInput>(candidate->resolve("brimletMakeAudioInput"));
        if (!recognizer || !input)
            return prefix + candidate->errorString(); // loaded, but not the plugin: kept mapped
        library = candidate;
        makeRecognizer = recognizer;
        makeInput = input;
        return std::nullopt;
    }
};

Loader &loader()
{
    static Loader instance;
    return instance;
}

} // namespace

std::optional<QString> AudioEnginePlugin::loadProblem()
{
    Loader &l = loader();
    const std::lock_guard lock(l.mutex);
    return l.load();
}

std::unique_ptr<SpeechRecognizer> AudioEnginePlugin::makeRecognizer(const SpeechModel &model)
{
    MakeRecognizer make = nullptr;
    {
        Loader &l = loader();
        const std::lock_guard lock(l.mutex);
        if (l.load())
            return nullptr;
        make = l.makeRecognizer;
    }
    // loading a model takes a while: not under the lock
    return std::unique_ptr<SpeechRecognizer>(make(&model));
}

std::unique_ptr<AudioInput> AudioEnginePlugin::makeInput()
{
    MakeInput make = nullptr;
    {
        Loader &l = loader();
        const std::lock_guard lock(l.mutex);
        if (l.load())
            return nullptr;
        make = l.makeInput;
    }
    return std::unique_ptr<AudioInput>(make());
}

QString AudioEnginePlugin::path()
{
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/" BRIMLET_SPEECH_PLUGIN_FROM_BINARY);
}

void AudioEnginePlugin::setPath(const QString &path)
{
    Loader &l = loader();
    const std::lock_guard lock(l.mutex);
    l.path = path;
    l.library = nullptr;
    l.makeRecognizer = nullptr;
    l.makeInput = nullptr;
}
