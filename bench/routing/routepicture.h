#pragma once

#include "routequality.h"

#include <string>
#include <vector>

namespace routingbench {

/// Draws boxes and routes into a PNG file, `scale` pixels per scene unit, each route in one
/// of a few colours; false when the file cannot be written.
bool writePicture(const std::string& path, const std::vector<BoxArea>& boxes,
                  const std::vector<std::vector<RoutePoint>>& routes, int scale);

} // namespace routingbench
