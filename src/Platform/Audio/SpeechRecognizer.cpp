/*
 * Finds speech models on disk and hands a chosen one to the audio engine plugin.
 * installedLocales() and create() share the same name and file checks, so a locale that is listed
 * is also one that create() can find in that directory while its files stay in place.
 */
#include "Platform/Audio/SpeechRecognizer.h"

#include "Platform/Audio/AudioEnginePlugin.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Accepts "en-us" but not "en" or "fil-ph". The size is tested first because at() needs a valid
// index. In create() this also refuses an identifier with a slash before a path is built from it.
bool isLocaleFolderName(const QString &name)
{
    return name.size() == 5 && name.at(2) == u'-' && name.at(0).isLower() && name.at(1).isLower()
        && name.at(3).isLower() && name.at(4).isLower();
}

std::optional<SpeechModel> modelFiles(const QString &modelDirectory, const QString &folderName)
{
    const QDir folder(QDir(modelDirectory).filePath(folderName));
    SpeechModel files;
    files.acoustic = folder.filePath(folderName);
    files.language = folder.filePath(folderName + QStringLiteral(".lm.bin"));
    const QStringList dictionaries
        = folder.entryList({QStringLiteral("*.dict")}, QDir::Files | QDir::Readable, QDir::Name);
    // For "en-us" this needs en-us/en-us/mdef, en-us/en-us.lm.bin and a readable dictionary in
    // en-us.
    if (dictionaries.isEmpty() || !QFileInfo(files.acoustic + QStringLiteral("/mdef")).isFile()
        || !QFileInfo(files.language).isFile())
        return std::nullopt;
    // With several dictionaries, sorting by name keeps the choice the same each time.
    files.dictionary = folder.filePath(dictionaries.first());
    return files;
}

QString localeFromFolderName(const QString &name)
{
    return name.left(3) + name.mid(3).toUpper();
}

} // namespace

QString SpeechRecognizer::defaultModelDirectory()
{
    return QStringLiteral(BRIMLET_SPHINX_MODEL_DIR);
}

QStringList SpeechRecognizer::installedLocales(const QString &modelDirectory)
{
    QStringList locales;
    const QStringList folders
        = QDir(modelDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : folders) {
        if (isLocaleFolderName(name) && modelFiles(modelDirectory, name))
            locales.append(localeFromFolderName(name));
    }
    return locales;
}

std::unique_ptr<SpeechRecognizer> SpeechRecognizer::create(const QString &localeId,
                                                           const QString &modelDirectory)
{
    // Both "en_US" and "en-US" become "en-us".
    const QString folderName = localeId.toLower().replace(u'_', u'-');
    if (!isLocaleFolderName(folderName))
        return nullptr;
    std::optional<SpeechModel> model = modelFiles(modelDirectory, folderName);
    if (!model)
        return nullptr;
    model->localeId = localeFromFolderName(folderName);
    model->silenceToEndUtteranceMs = SilenceToEndUtteranceMs;
    return AudioEnginePlugin::makeRecognizer(*model);
}
