/*
 * Records a system sound under kindSound, with its identifier as decimal text.
 */
#include "platform/uikit/AudioServices.h"

#include "platform/foundation/Recorder.h"

#include <string>

void AudioServicesPlaySystemSound(SystemSoundID sound) {
    foundation::Recorder::shared().record(foundation::Recorder::kindSound, std::to_string(sound));
}
