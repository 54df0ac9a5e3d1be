/*
 * Declares classes by name, for code that needs only pointers or references.
 */
#pragma once

class SBApplication;
class SBApplicationController;

namespace springboard {

class ApplicationIconProvider;
class MainBundle;
class SubstrateFilter;
class SubstrateLoader;

} // namespace springboard
