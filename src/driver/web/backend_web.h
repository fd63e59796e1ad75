// The web back end: the driver's screen, keyboard and speaker in a web page.
#pragma once

#include "driver/backend.h"

std::unique_ptr<DriverBackend> make_web_backend(const drvimg::Settings& settings);
