#pragma once

// The one-button alerts of the settings transfer and the maintenance actions: a title, a
// localised message and a localised "OK" that closes the alert and then runs an optional
// follow-up. The caller presents it animated.

#include "platform/uikit/UIAlertAction.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class UIAlertController;

namespace noticealert {

// The title as given (some dialogs localise it, others show the literal "Velmo").
std::shared_ptr<UIAlertController> make(std::string title, std::string_view messageKey,
                                        UIAlertActionStyle okStyle = UIAlertActionStyle::Cancel,
                                        std::function<void()> afterOK = {});

} // namespace noticealert
