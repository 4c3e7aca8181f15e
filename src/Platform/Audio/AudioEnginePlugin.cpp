#include "Platform/Audio/AudioEnginePlugin.h"

#include "Platform/Audio/AudioInput.h"
#include "Platform/Audio/SpeechRecognizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <mutex>

namespace {

using MakeRecognizer = SpeechRecognizer *(*)(const SpeechModel *);
using MakeInput = AudioInput *(*)();

Q_LOGGING_CATEGORY(lcAudioEngine, "app.brimlet.AudioEngine")

QString failed(const QString &why)
{
    qCWarning(lcAudioEngine).noquote() << "Brimlet: the speech engine could not be loaded:" << why;
    return why;
}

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
        const QString file = path.isEmpty() ? AudioEnginePlugin::path() : path;
        // the short reason where it is the usual one: a package installed without the plugin
        if (!QFileInfo::exists(file))
            return failed(QStringLiteral("%1 is missing").arg(QDir::cleanPath(file)));
        auto *candidate = new QLibrary(file);
        if (!candidate->load()) {
            const QString why = candidate->errorString();
            delete candidate;
            return failed(why);
        }
        auto recognizer
            = reinterpret_cast<MakeRecognizer>(candidate->resolve("brimletMakeSpeechRecognizer"));
        auto input = reinterpret_cast<MakeInput>(candidate->resolve("brimletMakeAudioInput"));
        if (!recognizer || !input)
            return failed(candidate->errorString()); // loaded, but not the plugin: kept mapped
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

// One of the plugin's entry points, loading it first; null when it cannot be loaded.
template<typename Entry> Entry entry(Entry Loader::*which)
{
    Loader &l = loader();
    const std::lock_guard lock(l.mutex);
    return l.load() ? nullptr : l.*which;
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
    // loading a model takes a while: not under the lock
    const MakeRecognizer make = entry(&Loader::makeRecognizer);
    return std::unique_ptr<SpeechRecognizer>(make ? make(&model) : nullptr);
}

std::unique_ptr<AudioInput> AudioEnginePlugin::makeInput()
{
    const MakeInput make = entry(&Loader::makeInput);
    return std::unique_ptr<AudioInput>(make ? make() : nullptr);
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
