// The menu's settings card: opened and closed by buttons, with the backup and restore of the
// player's data.
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace gloop {

class Label;

/// Backup writes the whole store to a file (a download on a web page, "Gloop-backup.json" in
/// the data folder natively); Restore reads one back, checks it whole, and on success reloads
/// the game through the loading scene so every screen reads the restored values. A refused
/// file changes nothing and the message says why.
class MenuSettings : public Behaviour {
public:
    /// Where a restore goes afterwards: the loading scene, which opens the menu anew.
    static constexpr const char* kReloadScene = "LoadingScene";

    Ref<GameObject> panel;
    Ref<Label> message;  ///< what the last backup or restore did
    std::string lastMessage;
    std::string lastRestore = "none";  ///< StoreBackup::RefusalName of the last restore, or "none"

    void Open();
    void Close();
    void Backup();
    /// Asks for the file (the page's picker) or reads the data folder's file natively.
    void Restore();
    /// A backup's text, from the page's picker or the data folder.
    void RestoreText(const std::string& text);
    /// The data folder's backup file.
    static std::string NativeBackupPath();

    void ReadFields(const Fields& f) override;
    /// Closes the card: it is authored open, so that the toggles on it wake with the scene
    /// and apply the stored sound and vibration settings.
    void Start() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;

private:
    void Say(const std::string& text);
};

}  // namespace gloop
