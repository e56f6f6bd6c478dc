// Resource ids of the client: menus, and the commands their items send.
#pragma once

// Menus.
#define IDR_TRAYMENU 152

// Commands.
#define ID_RECEIVE_FAX 32777
#define ID_COMPOSE_FAX 32791
#define ID_SHOW_MAINWINDOW 32807
#define ID_EXIT_FROM_TRAY 32876
#define ID_ONLINE 32891
