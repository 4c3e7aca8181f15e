#pragma once

// What the settings and first-run windows reach of the program, put up for a test in a folder of
// its own: the data folders, the user defaults, the hot key on a fake backend, the key store on a
// fake keyring, the activation policy, and a desktop that records what it is asked to open. The
// settings window is handed them as the program hands it its own. Made in initTestCase (after
// the style is set), taken down with the test.

#include "Platform/Desktop/AppActivation.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Input/GlobalHotkey.h"
#include "Settings/SettingsWindowController.h"
#include "Storage/AppPaths.h"
#include "Storage/KeychainStore.h"
#include "Updates/AppUpdater.h"

#include "FakeApplicationLauncher.h"
#include "FakeHotkeyBackend.h"
#include "FakeSecretStore.h"

#include <QTemporaryDir>
#include <memory>

class SettingsWindowServices
{
public:
    SettingsWindowServices()
    {
        AppPaths::setBaseDirectoriesForTesting(m_dir.filePath(QStringLiteral("data")),
                                               m_dir.filePath(QStringLiteral("cache")));
        m_defaults = std::make_unique<Defaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(m_defaults.get());
        auto backend = std::make_unique<FakeHotkeyBackend>();
        m_backend = backend.get();
        m_hotkey = std::make_unique<GlobalHotkey>(std::move(backend));
        GlobalHotkey::setShared(m_hotkey.get());
        m_keys
            = std::make_unique<KeychainStore>(&m_keyring, m_dir.filePath(QStringLiteral("keys")));
        KeychainStore::setShared(m_keys.get());
        AppActivation::setShared(&m_activation);

        SettingsViewModel::Services settings;
        settings.hotkey = m_hotkey.get();
        settings.updater = AppUpdater::shared().controller().updater();
        settings.keys = m_keys.get();
        settings.urls = &m_opener;
        settings.launcher = &m_launcher;
        settings.activation = &m_activation;
        SettingsWindowController::shared().setServices(settings);
    }

    ~SettingsWindowServices()
    {
        SettingsWindowController::shared().setServices({});
        AppActivation::setShared(nullptr);
        KeychainStore::setShared(nullptr);
        GlobalHotkey::setShared(nullptr);
        Defaults::setShared(nullptr);
    }

    SettingsWindowServices(const SettingsWindowServices &) = delete;
    SettingsWindowServices &operator=(const SettingsWindowServices &) = delete;

    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    Defaults &defaults() { return *m_defaults; }
    FakeHotkeyBackend &hotkeyBackend() { return *m_backend; }
    GlobalHotkey &hotkey() { return *m_hotkey; }
    AppActivation &activation() { return m_activation; }
    RecordingUrlOpener &opener() { return m_opener; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Defaults> m_defaults;
    FakeHotkeyBackend *m_backend = nullptr;
    std::unique_ptr<GlobalHotkey> m_hotkey;
    FakeSecretStore m_keyring;
    std::unique_ptr<KeychainStore> m_keys;
    AppActivation m_activation;
    RecordingUrlOpener m_opener;
    FakeApplicationLauncher m_launcher;
};
