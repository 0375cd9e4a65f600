#pragma once
// The interface's look in one place: colours, font sizes, button styles and the corner
// radii of the widget pictures. The menu screens are white text on saturated buttons
// over navy, with gold accents; the driving scene's panels are light cards over the
// dimmed course.
#include <string>

#include "platform/Math.h"

namespace ts::content::ui::theme {

constexpr Color kWhite{1, 1, 1, 1};  // pictures shown in their own colours

// Menu screens.
constexpr Color kGreen{0.2f, 0.7f, 0.32f, 1};     // go: play, accept, yes
constexpr Color kBlue{0.2f, 0.48f, 0.92f, 1};     // main actions
constexpr Color kSlate{0.27f, 0.35f, 0.52f, 1};   // back, close, small links
constexpr Color kRed{0.86f, 0.26f, 0.26f, 1};     // quit
constexpr Color kOrange{0.95f, 0.52f, 0.12f, 1};  // cash offers
constexpr Color kCard{0.2f, 0.29f, 0.5f, 0.94f};  // panel border; its face is darker
constexpr Color kGold{1.0f, 0.8f, 0.22f, 1};
constexpr Color kSoftText{0.72f, 0.79f, 0.92f, 1};
constexpr Color kGreenText{0.45f, 0.9f, 0.5f, 1};  // "Owned"
constexpr Color kInk{0.08f, 0.1f, 0.18f, 1};  // text on gold
constexpr Color kPill{0.02f, 0.04f, 0.1f, 0.7f};
constexpr Color kSwatch{0.55f, 0.6f, 0.7f, 1};  // a course theme not chosen

// The driving scene.
constexpr Color kDim{0, 0, 0, 0.6f};  // the veil behind a panel
constexpr Color kWorldBehind{0.42f, 0.44f, 0.5f, 1};  // the world's last frame behind a panel, dimmed
constexpr Color kClear{1, 1, 1, 0};   // a panel that only groups
constexpr Color kPanelGo{0.2f, 0.7f, 0.3f, 1};       // resume, next
constexpr Color kPanelAgain{0.95f, 0.55f, 0.15f, 1};  // restart
constexpr Color kPanelHome{0.25f, 0.5f, 0.9f, 1};    // home, close
constexpr Color kPanelVideo{0.6f, 0.3f, 0.85f, 1};   // watch a video to go on
constexpr Color kPanelInk{0.12f, 0.14f, 0.2f, 1};    // text on a light card
constexpr Color kMirrorCaption{1, 1, 1, 0.8f};
constexpr Color kChip{0.03f, 0.05f, 0.1f, 0.55f};        // behind a number of the in-play interface
constexpr Color kChipCaption{0.78f, 0.84f, 0.95f, 1};  // the words beside those numbers
constexpr Color kLoadingText{1, 0.85f, 0.3f, 1};

// Font sizes, in canvas units.
constexpr float kLabelFont = 40;    // a label's default
constexpr float kCaptionFont = 36;  // small headings, flat buttons' captions, tips
constexpr float kSmallCaptionFont = 28;  // words beside the in-play numbers
constexpr float kBodyFont = 44;     // running text
constexpr float kValueFont = 48;    // cash, level and crash counts
constexpr float kBigValueFont = 60;
constexpr float kTitleFont = 72;  // a panel's or dialog's title
// A raised button's caption: this share of the button's height, within the bounds.
constexpr float kCaptionShare = 0.38f, kMinCaptionFont = 30, kMaxCaptionFont = 64;
// A raised button's caption sits this share of its height above the middle, over the lip.
constexpr float kCaptionLift = 0.04f;

// How a button looks: its picture and tint, and where its caption sits.
struct ButtonStyle {
    std::string picture = "menu_button";
    Color tint = kBlue;
    float captionFont = 0;  // 0: sized to the button (kCaptionShare of its height)
    float captionLift = kCaptionLift;
};
// The menu's raised buttons, with a lip at the bottom.
inline ButtonStyle raised(Color tint) { return {.tint = tint}; }
// A picture that is a button, shown in its own colours.
inline ButtonStyle icon(std::string picture) { return {.picture = std::move(picture), .tint = kWhite}; }
// The driving scene's flat buttons: the caption centred, at one size.
inline ButtonStyle flat(Color tint, std::string picture = "button") {
    return {.picture = std::move(picture), .tint = tint, .captionFont = kCaptionFont, .captionLift = 0};
}

// Corner radii of the widget pictures, in the picture's own units (its half-height is 1).
constexpr float kRaisedButtonRadius = 0.55f;  // "menu_button", "button_buy", "button_next"
constexpr float kRingRadius = 0.62f;          // "menu_ring", around a raised button
constexpr float kMenuCardRadius = 0.14f;      // "menu_card"
constexpr float kAttributeCardRadius = 0.12f;
constexpr float kLevelTileRadius = 0.3f;  // "level_locked", "level_open", "level_next"
constexpr float kFlatButtonRadius = 0.35f;  // "button"
constexpr float kRoundedRadius = 0.25f;     // "rounded"
constexpr float kPanelCardRadius = 0.18f;   // "panel"
// "panel": the top share of its height is the dark header band the title sits in.
constexpr float kPanelHeaderShare = 0.19f;
constexpr float kControlCardRadius = 0.22f;  // "control0".."control2"
constexpr float kHighlightRadius = 0.25f;    // "highlight", around a control card
constexpr float kBannerRadius = 0.45f;       // "cashpopup"

}  // namespace ts::content::ui::theme
