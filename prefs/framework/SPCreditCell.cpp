/*
 * Shows a credit row with a round avatar loaded from the network and opens the row's link when
 * tapped. create() builds the cell and then starts the download, which goes from the main thread
 * to a global queue and the URL loader and back to main to set the picture. A refresh with another
 * specifier repeats this for the new row, and a fetch counter discards answers meant for the
 * earlier one. The row's link travels through the specifier: showRow() writes it and openURL()
 * reads it back.
 */
#include "prefs/framework/SPCreditCell.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URLLoader.h"
#include "platform/preferences/NamedCreation.h"
#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

#include <cstdio>

namespace {

// Goes through create() so that cells made by class name start their download too. The arguments
// are null when no creation by name is under way.
std::shared_ptr<runtime::Object> makeCreditCell() {
    const NamedCreation::Arguments* arguments = NamedCreation::current();
    return arguments
               ? SPCreditCell::create(arguments->style, arguments->reuseIdentifier, arguments->specifier)
               : nullptr;
}

// The action name registered here has to match the one armTap() gives the row.
const runtime::ClassRegistration<SPCreditCell> registration{
    "SPCreditCell", "PSTableCell", {{"openURL", &SPCreditCell::openURL}}, &makeCreditCell};

SPCreditCell::ServiceAddresses& currentAddresses() {
    static SPCreditCell::ServiceAddresses addresses;
    return addresses;
}

// Everything but the unreserved characters of an address is escaped, so a handle can
// only ever be one path segment or one query value.
std::string percentEncoded(std::string_view text) {
    std::string encoded;
    // Read as unsigned, so bytes above 127 print as two digits: é in UTF-8 becomes %C3%A9.
    for (unsigned char character : text) {
        const bool unreserved = (character >= 'A' && character <= 'Z') ||
                                (character >= 'a' && character <= 'z') ||
                                (character >= '0' && character <= '9') || character == '-' ||
                                character == '.' || character == '_' || character == '~';
        if (unreserved) {
            encoded += static_cast<char>(character);
        } else {
            // Three characters and the terminator: a slash becomes %2F.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", character);
            encoded += escape;
        }
    }
    return encoded;
}

void showDisclosure(UITableViewCell& cell) {
    cell.setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell.setSelectionStyle(UITableViewCellSelectionStyle::Blue);
}

// The last reference to a cell is let go on the main thread, where views live.
void releaseOnMain(std::shared_ptr<SPCreditCell> cell) {
    // The block's body is empty on purpose; its capture holds the cell until the main queue lets
    // the block go.
    foundation::DispatchQueue::main([cell = std::move(cell)] {});
}

} // namespace

const SPCreditCell::ServiceAddresses& SPCreditCell::serviceAddresses() {
    return currentAddresses();
}

// Applies to addresses built from now on; a row that already has its link keeps it until showRow()
// runs again.
void SPCreditCell::setServiceAddresses(ServiceAddresses addresses) {
    currentAddresses() = std::move(addresses);
}

// The download starts only after make_shared has returned, because inside the constructor
// weak_from_this() is still empty and fetchImage() would give up.
std::shared_ptr<SPCreditCell> SPCreditCell::create(UITableViewCellStyle style, std::string reuseIdentifier,
                                                   std::shared_ptr<PSSpecifier> specifier) {
    auto cell = std::make_shared<SPCreditCell>(style, std::move(reuseIdentifier), std::move(specifier));
    cell->fetchImage();
    return cell;
}

// The requested style is ignored: the row needs the subtitle style for its detail label.
SPCreditCell::SPCreditCell(UITableViewCellStyle, std::string reuseIdentifier,
                           std::shared_ptr<PSSpecifier> specifier)
    : PSTableCell(UITableViewCellStyle::Subtitle, std::move(reuseIdentifier), std::move(specifier)) {
    detailTextLabel()->setTextColor(UIColor::systemGrayColor());
    showDisclosure(*this);
    if (const auto& row = this->specifier())
        reserveImageArea(*row);
    // The table's layout would size the image view to the placeholder; cells are not laid
    // out here, so its size is given at once.
    const CGSize avatar{avatarSize, avatarSize};
    imageView()->setFrame({imageView()->frame().origin, avatar});

    // The avatar has a view of its own on top of the cell's image view, which keeps showing the
    // transparent placeholder that holds the space.
    creditImageView_ = std::make_shared<UIImageView>(imageView()->bounds());
    creditImageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    creditImageView_->setUserInteractionEnabled(false);
    creditImageView_->setClipsToBounds(true);
    // Half the side as radius turns the square into a circle; clipping cuts the picture to it.
    creditImageView_->setCornerRadius(avatarSize / 2);
    creditImageView_->setMinificationFilter("trilinear");
    imageView()->addSubview(creditImageView_);
    showRow();
}

// The row's icon becomes a transparent picture of the avatar's size, so the text leaves room
// before anything is downloaded.
void SPCreditCell::reserveImageArea(PSSpecifier& row) {
    row.setIconImage(
        UIImage::transparentImageWithSize({avatarSize, avatarSize}, UIScreen::mainScreen().scale()));
}

void SPCreditCell::showRow() {
    const auto& row = specifier();
    detailTextLabel()->setText(row ? row->stringPropertyForKey("subtitle").value_or("") : "");
    // A row with a handle has its "url" overwritten by a profile link, to the app if it can be
    // opened and to the web otherwise. Without a handle the row's own "url" stays.
    twitterUsername_ = row ? row->stringPropertyForKey("twitter") : std::nullopt;
    if (twitterUsername_) {
        const std::string encoded = percentEncoded(*twitterUsername_);
        const bool hasApp = UIApplication::sharedApplication().canOpenURL("twitter://");
        row->setProperty("url", hasApp ? appProfileLink + encoded : serviceAddresses().profileBase + encoded);
    }
}

void SPCreditCell::refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
    // Compared before the base call, after which specifier() returns the new row. A refresh with
    // the same specifier keeps the picture and downloads nothing.
    const bool anotherRow = specifier != this->specifier();
    if (anotherRow && specifier)
        reserveImageArea(*specifier);
    PSTableCell::refreshCellContentsWithSpecifier(specifier);
    if (anotherRow) {
        showRow();
        // Takes the previous row's avatar away at once, since the new one may come late or not at
        // all.
        setCreditImage(nullptr);
        fetchImage();
    }
    armTap();
}

void SPCreditCell::didMoveToSuperview() {
    PSTableCell::didMoveToSuperview();
    armTap();
}

// Makes this cell the target of its row's tap. It is called on a refresh and on a move to a
// superview, not from the constructor, where no shared pointer to the cell exists yet.
void SPCreditCell::armTap() {
    if (const auto& row = specifier()) {
        row->setTarget(std::dynamic_pointer_cast<SPCreditCell>(weak_from_this().lock()));
        row->setButtonAction("openURL");
    }
    showDisclosure(*this);
}

void SPCreditCell::openURL() {
    auto url = specifier() ? specifier()->stringPropertyForKey("url") : std::nullopt;
    if (url)
        UIApplication::sharedApplication().openURL(*url);
}

// A handle takes precedence over "imageURL". An empty result means that there is nothing to
// download.
std::string SPCreditCell::avatarAddress(const ServiceAddresses& addresses) const {
    if (twitterUsername_)
        return addresses.avatarBase + "twitter/" + percentEncoded(*twitterUsername_);
    const auto& row = specifier();
    return row ? row->stringPropertyForKey("imageURL").value_or("") : "";
}

void SPCreditCell::fetchImage() {
    auto self = std::dynamic_pointer_cast<SPCreditCell>(weak_from_this().lock());
    if (!self)
        return;
    // The address is taken here, on main, where a reuse may change the row it comes from.
    const std::uint64_t fetch = ++fetches_;
    std::string address = avatarAddress(serviceAddresses());
    // The cell travels by move, so that the last reference is always given up on main.
    foundation::DispatchQueue::global().async(
        [self = std::move(self), address = std::move(address), fetch]() mutable {
            if (address.empty()) {
                releaseOnMain(std::move(self));
                return;
            }
            foundation::URLLoader::shared().dataTask(
                address, [self = std::move(self), fetch](foundation::Result<std::string> body) mutable {
                    // A failed download leaves the avatar as it is.
                    if (!body) {
                        releaseOnMain(std::move(self));
                        return;
                    }
                    const foundation::Data data{std::vector<std::uint8_t>(body->begin(), body->end())};
                    auto image = UIImage::imageWithData(data);
                    foundation::DispatchQueue::main(
                        [self = std::move(self), image = std::move(image), fetch]() mutable {
                            // Suppose fetch 1 is still running when the cell is reused and starts
                            // fetch 2: the counter is then 2, and the answer to fetch 1 is dropped
                            // instead of appearing on the wrong row.
                            if (fetch != self->fetches_)
                                return;
                            // An answer that is not a picture clears the avatar.
                            self->setCreditImage(image ? std::move(image) : std::make_shared<UIImage>());
                        });
                });
        });
}

// The member takes its copy first, because the move into the view leaves the parameter empty.
void SPCreditCell::setCreditImage(std::shared_ptr<UIImage> image) {
    creditImage_ = image;
    creditImageView_->setImage(std::move(image));
}
