#pragma once

// `velmo defaults [--root DIR] COMMAND`: the device's preference domains
// ("/var/mobile/Library/Preferences/<domain>.plist") read and changed as `defaults`
// does on a device, with its syntax and its output (defaultsformat):
//
//   domains                         every domain, comma-separated
//   read [DOMAIN [KEY]]             everything, a domain, or one key
//   read-type DOMAIN KEY            "Type is string" and so on
//   write DOMAIN KEY VALUE          VALUE is old-style property-list text, else a string;
//                                   or one of -string -data -int[eger] -float -bool[ean]
//                                   -date, -array, -array-add, -dict, -dict-add with values
//   write DOMAIN PLIST              the whole domain from an old-style dictionary
//   delete DOMAIN [KEY]             one key, or the whole domain
//
// A write replaces the file atomically and posts nothing, as `defaults write` does;
// while the device runs, the write shows in its journal like any process's.

#include <string>
#include <vector>

namespace launcher::defaultscommand {

int main(const std::vector<std::string>& arguments);

} // namespace launcher::defaultscommand
