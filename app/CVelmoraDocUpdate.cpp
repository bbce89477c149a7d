#include "app/CVelmoraDoc.h"

bool CVelmoraDoc::UpdateOnFix()
{
    return false;
}
