/*
 * Shows a specifier's options side by side as pictures with checkmarks and keeps the marks in
 * step. The constructor turns each dictionary among the options into an AppearanceTypeStackView
 * inside one horizontal stack view, and marking, layout and teardown all reach the options through
 * that container. When a press on an option is released, the option calls back into
 * updateForType(), which remarks the whole row.
 */
#include "prefs/framework/AppearanceSelectionTableCell.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/BundleImage.h"
#include "platform/uikit/UIStackView.h"
#include "prefs/framework/AppearanceTypeStackView.h"

#include <algorithm>

namespace {

const runtime::ClassRegistration<AppearanceSelectionTableCell> registration{
    "AppearanceSelectionTableCell", "PSTableCell", {}, &PSTableCell::factory<AppearanceSelectionTableCell>};

// Null when the specifier, its target or the bundle path of the target's class is missing; the
// options are then built without pictures.
std::shared_ptr<foundation::Bundle> bundleOfTarget(const PSSpecifier* specifier) {
    auto target = specifier ? specifier->target() : nullptr;
    auto folder = target ? runtime::Runtime::bundlePathOfClass(target->className()) : std::nullopt;
    return folder ? foundation::Bundle::atHostPath(*folder) : nullptr;
}

// A missing property, or one that is not an array, counts as no options and leaves the row empty.
foundation::Array optionsOf(const PSSpecifier* specifier) {
    const foundation::Value* options = specifier ? specifier->propertyForKey("options") : nullptr;
    return options ? options->asArray().value_or(foundation::Array()) : foundation::Array();
}

} // namespace

// The members read the specifier through this->, because the parameter of the same name has
// already been moved into the base. The bundle must be set before the options are made, since each
// of them asks this cell for it while being constructed.
AppearanceSelectionTableCell::AppearanceSelectionTableCell(UITableViewCellStyle style,
                                                           std::string reuseIdentifier,
                                                           std::shared_ptr<PSSpecifier> specifier)
    : PSTableCell(style, std::move(reuseIdentifier), std::move(specifier)),
      bundle_(bundleOfTarget(this->specifier().get())), options_(optionsOf(this->specifier().get())),
      containerStackView_(std::make_shared<UIStackView>()) {
    containerStackView_->setAxis(UILayoutConstraintAxis::Horizontal);
    containerStackView_->setAlignment(UIStackViewAlignment::Center);
    containerStackView_->setDistribution(UIStackViewDistribution::EqualSpacing);
    containerStackView_->setSpacing(optionSpacing);
    for (const foundation::Value& entry : options_) {
        auto option = entry.asDictionary();
        // A skipped entry still uses up its position: in [A, 5, B], B has index 2.
        if (!option)
            continue;
        // Searching for the first equal entry gives [A, B, A] the indexes 0, 1, 0, so both A's are
        // marked together.
        const auto first = std::find(options_.begin(), options_.end(), entry);
        auto imageName = option->string("image");
        auto image = imageName && bundle_ ? BundleImage::named(*imageName, *bundle_) : nullptr;
        containerStackView_->addArrangedSubview(std::make_shared<AppearanceTypeStackView>(
            static_cast<std::int32_t>(first - options_.begin()), this, std::move(image),
            option->string("text").value_or(""), this->specifier()));
    }
    contentView()->addSubview(containerStackView_);
    layoutSubviews();
}

AppearanceSelectionTableCell::AppearanceSelectionTableCell(std::shared_ptr<PSSpecifier> specifier)
    : AppearanceSelectionTableCell(UITableViewCellStyle::Default, reuseIdentifier, std::move(specifier)) {}

// The options are shared and may outlive the row, so their raw back pointers are cleared here;
// choose() tests for that.
AppearanceSelectionTableCell::~AppearanceSelectionTableCell() {
    for (const auto& option : optionViews())
        option->setHostController(nullptr);
}

std::vector<std::shared_ptr<AppearanceTypeStackView>> AppearanceSelectionTableCell::optionViews() const {
    std::vector<std::shared_ptr<AppearanceTypeStackView>> views;
    for (const auto& view : containerStackView_->arrangedSubviews()) {
        if (auto option = std::dynamic_pointer_cast<AppearanceTypeStackView>(view))
            views.push_back(std::move(option));
    }
    return views;
}

void AppearanceSelectionTableCell::updateForType(std::int32_t type) {
    for (const auto& option : optionViews())
        option->setChosen(option->type() == type);
}

void AppearanceSelectionTableCell::layoutSubviews() {
    PSTableCell::layoutSubviews();
    const CGSize size = bounds().size;
    const auto options = optionViews();
    const double count = static_cast<double>(options.size());
    // Three options need 3 * 60 + 2 * 60 = 300, so a row 390 wide starts them at 45. The max keeps
    // an empty row from getting a width of -60.
    const double width =
        count * AppearanceTypeStackView::pictureWidth + std::max(0.0, count - 1) * optionSpacing;
    containerStackView_->setFrame({(size.width - width) / 2, 0, width, size.height});
    double x = 0;
    for (const auto& option : options) {
        option->setFrame({x, optionInset, AppearanceTypeStackView::pictureWidth,
                          std::max(0.0, size.height - 2 * optionInset)});
        x += AppearanceTypeStackView::pictureWidth + optionSpacing;
    }
}
