/*
 * Checks that the atom store numbers keys separately for each family and recognises as its own
 * only the objects passed to Adopt.
 */
#include "atoms/AtomStore.h"
#include "atoms/IsotropicAtoms.h"

#include <gtest/gtest.h>

using namespace tessarin;

TEST(AtomStore, KeysCountPerFamily) {
    CAtomStore store;
    // Each family counts from zero on its own, so a key in one family does not advance another.
    EXPECT_STREQ(TextOf(store.NextKey(kKeyFactorFile)), "matfactora0");
    EXPECT_STREQ(TextOf(store.NextKey(kKeyFactorFile)), "matfactora1");
    EXPECT_STREQ(TextOf(store.NextKey(kKeyElement)), "matfactorb0");
    EXPECT_STREQ(TextOf(store.NextKey(kKeyMagneticFile)), "matfactormag0");
    EXPECT_STREQ(TextOf(store.NextKey(kKeyTensorFile)), "mattensorc0");
    EXPECT_STREQ(TextOf(store.NextKey(kKeyElement)), "matfactorb1");
    EXPECT_STREQ(TextOf(store.NextKey(kKeyFactorFile)), "matfactora2");
}

TEST(AtomStore, KnowsTheAtomsItOwns) {
    CAtomStore store;
    CAtom* a = store.Adopt(new CScatteringFactorAtom(Complex(1, 0)));
    CAtom* b = store.Adopt(new CFormFactorAtom(Complex(2, 0)));
    // Owns holds only for pointers returned by Adopt; a local atom and null are refused.
    EXPECT_TRUE(store.Owns(a));
    EXPECT_TRUE(store.Owns(b));
    CScatteringFactorAtom local(Complex(3, 0));
    EXPECT_FALSE(store.Owns(&local));
    EXPECT_FALSE(store.Owns(nullptr));
    store.Adopt(new CFactorTable(2)); // freed with the store
}
