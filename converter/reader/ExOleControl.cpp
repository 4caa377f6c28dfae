/*
 * Builds a control record from six values, keeping all but drawAspect and subType.
 */
#include "converter/reader/ExOleControl.h"

ExOleControl::ExOleControl(uint32_t drawAspect, uint32_t type, uint32_t exObjId, uint32_t subType,
                           uint32_t persistIdRef, uint32_t sixth)
    : objectId_(exObjId), type_(type), persistIdRef_(persistIdRef), sixth_(sixth) {}
