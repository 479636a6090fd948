#include "script/api/MpiApi.h"

#include "script/ApiHelpers.h"
#include "script/Mpi.h"

namespace tessarin::lua {

namespace {

// Rank(): this process's rank, 0 ... Size()-1; 0 without MPI.
int Rank(lua_State* L) {
    lua_pushinteger(L, MpiRank());
    return 1;
}

// Size(): the number of ranks running the script; 1 without MPI.
int Size(lua_State* L) {
    lua_pushinteger(L, MpiSize());
    return 1;
}

} // namespace

void OpenMpiApi(lua_State* L) {
    static const luaL_Reg mpi[] = {{"Rank", Rank}, {"Size", Size}, {nullptr, nullptr}};
    AddApiFunctions(L, "mpi", mpi);
}

} // namespace tessarin::lua
