#pragma once

// FIXME: Remove once the crash-safety test includes "tests/support/TemporaryFolder.h".

#include "tests/support/TemporaryFolder.h"

namespace foundation::testsupport {
using ::testsupport::TemporaryFolder;
}
