# The version block compiled into every deliverable: the strings a Windows build keeps in its
# version resource.
set(VELMORA_PRODUCT_NAME "Velmora")
set(VELMORA_COMPANY_NAME "Corvane")
set(VELMORA_LEGAL_COPYRIGHT "Copyright (C) Corvane")
set(VELMORA_COMMENTS "Aerial application guidance")
configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionBlock.h.in ${PROJECT_BINARY_DIR}/generated/VersionBlock.h @ONLY)
