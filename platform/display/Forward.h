#pragma once

// Declarations of the web display's classes, for headers that only name them.

namespace display {

class Display;
class DisplayServer;
class Inspector;
class RequestGuard;
class ScreenDescription;
class ScreenFeed;
class ScreenInput;
class ScreenTargets;
class TableDescriber;
class ViewDescriber;
class WebAssets;
struct InputCommand;
struct ScreenTarget;

} // namespace display
