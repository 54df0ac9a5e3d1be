/*
 * Declares the runtime's types for code needing only their names.
 */
#pragma once

namespace runtime {

class Class;
class Object;
class Runtime;
template <typename T> class ClassRegistration;

} // namespace runtime
