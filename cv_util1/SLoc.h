#pragma once
// A map position passed by value to the projections: a value they do not use, then longitude
// and latitude in degrees.
#include "cv_util1/CvUtil1Api.h"

struct CV_UTIL1_API SLoc {
    double dValue = 0.0;
    double dLon = 0.0;
    double dLat = 0.0;
};
