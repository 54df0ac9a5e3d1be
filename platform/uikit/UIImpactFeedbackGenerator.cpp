/*
 * Writes each impact to the shared recorder as a haptic entry, with the style stored as its
 * integer value.
 */
#include "platform/uikit/UIImpactFeedbackGenerator.h"

#include "platform/foundation/Recorder.h"

UIImpactFeedbackGenerator::UIImpactFeedbackGenerator(UIImpactFeedbackStyle style) : style_(style) {}

void UIImpactFeedbackGenerator::impactOccurred() {
    foundation::Recorder::shared().record(foundation::Recorder::kindHaptic, "impact",
                                          {{"style", static_cast<int>(style_)}});
}
