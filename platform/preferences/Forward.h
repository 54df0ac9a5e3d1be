#pragma once

// Declarations of the Preferences stand-in's classes, for headers that only name them.

#include <memory>
#include <vector>

class NamedCreation;
class PSEditableTableCell;
class PSHeaderFooterView;
class PSListController;
class PSListItemsController;
class PSSegmentTableCell;
class PSSliderTableCell;
class PSSpecifier;
class PSSwitchTableCell;
class PSTableCell;
class PSViewController;
enum class PSCellType : int;

using PSSpecifierList = std::vector<std::shared_ptr<PSSpecifier>>;
