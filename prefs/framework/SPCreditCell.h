#pragma once

// A credit row: the person's name, a grey subtitle, a circular avatar fetched from the
// network, and a link that opens their profile, in the Twitter app where the device
// has one. The avatar is fetched on the global queue and set on the main queue; the
// pending request keeps the cell alive until it completes. A cell the table reuses for
// another credit shows that credit's subtitle, link and avatar, and no avatar while its
// own loads: an answer for the row it showed before is dropped.

#include "platform/preferences/PSTableCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class UIImage;
class UIImageView;

class SPCreditCell : public PSTableCell {
public:
    // The two services the row reaches. The profile base is followed by the handle; the
    // avatar base by "twitter/" and the handle.
    struct ServiceAddresses {
        std::string profileBase = "https://mobile.twitter.com/";
        std::string avatarBase = "https://unavatar.io/";
    };
    // Main thread only; a cell takes the addresses current when it fetches.
    static const ServiceAddresses& serviceAddresses();
    static void setServiceAddresses(ServiceAddresses addresses);

    static constexpr double avatarSize = 38;
    static constexpr const char* appProfileLink = "twitter://user?screen_name=";

    // Builds the row and starts fetching its avatar.
    static std::shared_ptr<SPCreditCell> create(UITableViewCellStyle style, std::string reuseIdentifier,
                                                std::shared_ptr<PSSpecifier> specifier);
    // Builds the row, always in the subtitle style, without fetching (create() fetches).
    SPCreditCell(UITableViewCellStyle style, std::string reuseIdentifier,
                 std::shared_ptr<PSSpecifier> specifier);

    std::string_view className() const override { return "SPCreditCell"; }

    // Both re-arm the tap: the specifier's target becomes this cell, its action openURL.
    // Another row's specifier also brings that row's texts, link and avatar.
    void refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) override;
    void didMoveToSuperview() override;

    // Opens the specifier's "url"; nothing when it has none.
    void openURL();
    // Loads the avatar from the avatar service (with a handle) or "imageURL"; with
    // neither, nothing is fetched. Data that is not a picture clears the avatar.
    void fetchImage();
    void setCreditImage(std::shared_ptr<UIImage> image);

    const std::shared_ptr<UIImageView>& creditImageView() const { return creditImageView_; }
    const std::shared_ptr<UIImage>& creditImage() const { return creditImage_; }
    const std::optional<std::string>& twitterUsername() const { return twitterUsername_; }

private:
    // The transparent placeholder that reserves the row's image area.
    static void reserveImageArea(PSSpecifier& row);
    // The subtitle, the handle and the link of the specifier's row.
    void showRow();
    void armTap();
    std::string avatarAddress(const ServiceAddresses& addresses) const;

    std::shared_ptr<UIImageView> creditImageView_;
    std::shared_ptr<UIImage> creditImage_;
    std::optional<std::string> twitterUsername_;
    // Counts the fetches; an answer to any but the latest is for a row no longer shown.
    std::uint64_t fetches_ = 0;
};
