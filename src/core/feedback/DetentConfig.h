#pragma once

namespace kivo {

// Tuning of the scroll detents. A plain value; the application uses the defaults below and no
// setting changes them at run time.
struct DetentConfig {
    double baseDistancePerClick = 40.0; // points per detent at or below slowVelocity
    double minDistancePerClick = 7.0;   // points per detent at or above fastVelocity
    double slowVelocity = 180.0;        // points per second
    double fastVelocity = 2200.0;       // points per second
    double minClickInterval = 0.033;    // seconds between two detents, at least
    double lineToPoints = 10.0;         // points per line of a notched wheel
    double velocitySmoothing = 0.3;     // weight of the newest speed sample, 0 … 1
    double maxAccumulatedClicks = 3.0;  // backlog, in detents, above which it is cut back
    double fastGain = 0.5;              // detent gain at or above fastVelocity (1.0 when slow)
};

} // namespace kivo
