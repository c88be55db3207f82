/*
 * Registers the shared UI test application as a gtest environment.
 */
#include "ToolsUiSupport.h"
#include "support/UiTestApplication.h"

#include <QLocale>

#include <memory>

namespace {

[[maybe_unused]] ::testing::Environment* const environment = zt::test::addUiTestApplication();

} // namespace
