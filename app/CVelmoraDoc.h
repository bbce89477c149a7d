#pragma once
// The document: the live flight and job state, with the settings of the [SwathDoc] section.
// The members here are those the device code and the dialogs use so far.

class CVelmoraDoc {
public:
    CVelmoraDoc() = default;
    CVelmoraDoc(const CVelmoraDoc&) = delete;
    CVelmoraDoc& operator=(const CVelmoraDoc&) = delete;
    virtual ~CVelmoraDoc() = default;

    // "WAAS PRN": the WAAS satellite, 0 PRN 133, 1 PRN 135, 2 PRN 138, else the receiver's choice.
    int m_WaasPrn = 3;
    // "GPS_Mask_Angle": satellites lower than this are not used, degrees.
    double m_GpsMaskAngle = 5.0;
    // "DisplayMode": 0 day, 1 night; picks the column of every day/night colour and picture table.
    int DisplayMode = 0;
};

// The one document; null while there is none.
extern CVelmoraDoc* g_pDoc;

// The main frame's active document; null while the application has no main window.
CVelmoraDoc* GetActiveDoc();
