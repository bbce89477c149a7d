#pragma once
// Which swath the n-th pass of a spray pattern flies. Swaths are numbered from the A/B line, 1, 2,
// 3 ... on one side and -1, -2 ... on the other; the sign of the maximum swath count M picks the
// side of the pattern and |M| is the number of swaths in one block. Pass numbers start at 1.
#include "cv_util1/CvUtil1Api.h"

class CV_UTIL1_API CPatternGen {
public:
    // The program's pattern types; 6 means no pattern.
    enum {
        BackToBack = 0,
        RaceTrack = 1,
        Squeeze = 2,
        QuickRaceTrack = 3,
        ReverseRaceTrack = 4,
        Expand = 5,
        NoPattern = 6
    };

    CPatternGen();
    CPatternGen(int maxSwaths, int patternType);
    CPatternGen(const CPatternGen& other);
    virtual ~CPatternGen();
    CPatternGen& operator=(const CPatternGen& other);

    // 0 to 5 are stored as given; anything else stores 6 (no pattern).
    void SetPatternType(int patternType);
    void SetMaxSwaths(int maxSwaths);
    // The swath of pass n; 0 without a pattern.
    int iGetSwathNo(int n);

private:
    int iGetRaceTrackSwathNo(int n);
    int iGetSqueezeSwathNo(int n);
    int iGetQuickRaceTrackSwathNo(int n);
    int iGetReverseRaceTrackSwathNo(int n);
    int iGetExpandSwathNo(int n);

    int m_iPatternType = NoPattern;
    int m_iMaxSwaths = 0;
};
