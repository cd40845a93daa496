/*
 * Runs the settings card and moves the player's data between StoreBackup and a file. Backup and
 * Restore both ask Device::playerFiles() first and use a file in the data folder only when it
 * gives null. Either way a restore ends in RestoreText, directly or through the message of that
 * name, and only an accepted text reloads the game. Results go through Say, which keeps the last
 * message for the dump.
 */
#include "core/menu_settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/store_backup.h"
#include "platform/engine/device.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {

namespace fs = std::filesystem;

namespace {

// Temporary file, then rename: an interrupted write never leaves half a backup under the
// name a restore reads.
bool WriteWholeFile(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename. The flush comes before the check so
        // that a failed write shows in the stream's state while the temporary file can still be
        // removed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    // A failed rename leaves no temporary file behind if it can be removed; the separate error
    // code keeps the rename's result for the caller.
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

}  // namespace

std::string MenuSettings::NativeBackupPath() {
    return Application::persistentDataPath() + "/" + StoreBackup::kFileName;
}

void MenuSettings::ReadFields(const Fields& f) {
    f.GetRef("panel", panel);
    f.GetRef("message", message);
}

void MenuSettings::Start() { Close(); }

void MenuSettings::Say(const std::string& text) {
    lastMessage = text;
    // The text is recorded above even when the scene has no label.
    if (Label* l = message.get()) l->SetText(text);
}

void MenuSettings::Open() {
    // Clears the outcome of an earlier backup or restore before the card is shown.
    Say("");
    if (GameObject* p = panel.get()) p->SetActive(true);
}

void MenuSettings::Close() {
    if (GameObject* p = panel.get()) p->SetActive(false);
}

void MenuSettings::Backup() {
    const std::string text = StoreBackup::Export();
    if (PlayerFiles* files = Device::playerFiles()) {
        std::string where;
        if (files->Save(StoreBackup::kFileName, text, where)) Say("Backup saved: " + where);
        else Say("The backup could not be saved.");
        return;
    }
    const std::string path = NativeBackupPath();
    if (WriteWholeFile(path, text)) {
        Say("Backup saved to " + path);
    } else {
        Log::Warning("MenuSettings: the backup could not be written to " + path);
        Say("The backup could not be saved.");
    }
}

void MenuSettings::Restore() {
    if (PlayerFiles* files = Device::playerFiles()) {
        // The second argument must match the name OnMessage tests for, and the first is this
        // object's name, so the picked text can come back as a message. A successful Pick says
        // nothing yet.
        if (!files->Pick(gameObject()->name, "RestoreText")) Say("No file could be opened here.");
        return;
    }
    const std::string path = NativeBackupPath();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        Say("There is no backup at " + path + ". Nothing was changed.");
        return;
    }
    // Size first: an oversized file is refused without reading it all in.
    const auto size = fs::file_size(path, ec);
    // A size that cannot be read is refused in the same way as one over the limit. The limit
    // itself is still accepted.
    if (ec || size > StoreBackup::kMaxBytes) {
        lastRestore = StoreBackup::RefusalName(StoreBackup::Refusal::TooLarge);
        Say("This file is too large to be a Gloop backup. Nothing was changed.");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RestoreText(text);
}

void MenuSettings::RestoreText(const std::string& text) {
    const StoreBackup::Result r = StoreBackup::Restore(text);
    lastRestore = StoreBackup::RefusalName(r.refusal);
    Say(r.message);
    // A refusal stops before the scene load, so the card stays up with its message.
    if (r.refusal != StoreBackup::Refusal::None) {
        Log::Warning("MenuSettings: backup refused (" + lastRestore + ")");
        return;
    }
    SceneManager::LoadScene(kReloadScene);
}

bool MenuSettings::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "Open") Open();
    else if (name == "Close") Close();
    else if (name == "Backup") Backup();
    else if (name == "Restore") Restore();
    else if (name == "RestoreText") RestoreText(arg.s);
    else return false;
    return true;
}

void MenuSettings::DumpFields(DumpWriter& out) const {
    out.Set("open", panel && panel->activeSelf());
    out.Set("lastMessage", lastMessage);
    out.Set("lastRestore", lastRestore);
}

}  // namespace gloop
