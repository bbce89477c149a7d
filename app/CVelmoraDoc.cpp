#include "app/CVelmoraDoc.h"

CVelmoraDoc* g_pDoc = nullptr;
