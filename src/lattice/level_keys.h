// Stored keys and scene names of the level picker and the level scene, declared once.
#pragma once

#include <charconv>
#include <string>

namespace gloop::LevelKeys {

constexpr const char* kTypeIndex = "TypeIndex";                    ///< int, the picker's category 1..4
constexpr const char* kSlimeIndex = "SlimeIndex";                  ///< int, the level to play
constexpr const char* kLastScene = "LastScene";                    ///< string, what the waiting scene opens
constexpr const char* kFullScreenAdsCount = "FullScreenAdsCount";  ///< int, 0 or 1: advert pacing
/// "Item" + level number: rewarded videos watched for that level.
inline std::string Item(int level) { return "Item" + std::to_string(level); }
/// "ChildItem" + button number: videos watched for a decoration button.
inline std::string ChildItem(int button) { return "ChildItem" + std::to_string(button); }

/// The number a video request carried ("12"); false for anything else.
inline bool ParseNumber(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

constexpr const char* kWaitingScene = "WaitingScene";
constexpr const char* kLevelScene = "DefaultSlimeScene";
constexpr const char* kMainMenuScene = "MainMenuScene";

}  // namespace gloop::LevelKeys
