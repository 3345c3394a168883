#pragma once

// Ids of the program's resources and of its menu commands.
inline constexpr int IDM_ZORLANDA = 1;
inline constexpr int IDI_ZORLANDA = 2;

inline constexpr int CM_NUOVOINTERVALLO1 = 101;
inline constexpr int CM_ESCI = 103;
inline constexpr int CM_NUOVOINTERVALLO2 = 104;
inline constexpr int CM_NUOVOINTERVALLO3 = 105;
inline constexpr int CM_VISUALIZZAAVANZAMENTO = 106;
inline constexpr int CM_AIUTO = 201;
inline constexpr int CM_ABOUT = 202;
