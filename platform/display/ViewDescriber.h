#pragma once

// Turns views into their JSON description for the page: labels, buttons, images, stack
// views, controls and tables, each interactive element with an id that the targets of
// the description resolve. One describer serves one layer of one description.

#include "platform/display/ScreenTargets.h"
#include "platform/uikit/UITraitCollection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

struct CGRect;
class UIColor;
class UIImage;
class UILabel;
class UIView;

namespace display {

// The images a description refers to, by identifier, so that the server can serve them.
using ImageCatalog = std::map<std::uint64_t, std::weak_ptr<UIImage>>;

class ViewDescriber {
public:
    ViewDescriber(UITraitCollection traits, ScreenTargets& targets, ImageCatalog& images, int layer);

    // A view and the views inside it. `scope` names where it is ("0.3" for a row, "header"
    // for the table's header view) and goes into the ids of its controls; `owner` is the
    // text a person would name its controls by (the row's title).
    nlohmann::json describe(UIView& view, std::string_view scope, std::string_view owner = {});
    // The same for each visible view of a list.
    nlohmann::json describeAll(const std::vector<std::shared_ptr<UIView>>& views, std::string_view scope,
                               std::string_view owner = {});

    nlohmann::json label(const UILabel& label);
    nlohmann::json image(const std::shared_ptr<UIImage>& image);
    std::string color(const UIColor& color) const;
    static nlohmann::json frame(const CGRect& rect);

    // Records an element of this layer and returns its id (see ScreenTargets::add).
    std::string addTarget(std::string_view kind, std::string_view scope, ScreenTarget target);

    const UITraitCollection& traits() const { return traits_; }
    int layer() const { return layer_; }
    ScreenTargets& targets() { return targets_; }

private:
    nlohmann::json describeAt(UIView& view, std::string_view scope, std::string_view owner, int depth);
    nlohmann::json childrenOf(UIView& view, std::string_view scope, std::string_view owner, int depth);
    void describeLook(UIView& view, nlohmann::json& out);
    void describeKind(UIView& view, std::string_view scope, std::string_view owner, int depth,
                      nlohmann::json& out);
    ScreenTarget target(ScreenTarget::Kind kind, std::string_view label, UIView& view) const;

    UITraitCollection traits_;
    ScreenTargets& targets_;
    ImageCatalog& images_;
    int layer_;
};

} // namespace display
