#pragma once

// A credit row: the person's name, a grey subtitle, a circular avatar fetched from the
// network, and a link that opens their profile, in the Twitter app where the device
// has one. The avatar is fetched once per cell, on the global queue, and set on the
// main queue; the pending request keeps the cell alive until it completes.

#include "platform/preferences/PSTableCell.h"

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
    void armTap();
    std::string avatarAddress(const ServiceAddresses& addresses) const;

    std::shared_ptr<UIImageView> creditImageView_;
    std::shared_ptr<UIImage> creditImage_;
    std::optional<std::string> twitterUsername_;
};
