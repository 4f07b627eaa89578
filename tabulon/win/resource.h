#pragma once
#define IDS_SOCKETS_INIT_FAILED 103
