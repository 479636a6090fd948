#include "fit/CFit.h"

namespace tessarin {

double CCallableFit::Evaluate(const CVector<CFitVariable>& fitVariables) {
    CVector<double> values;
    for (const CFitVariable& variable : fitVariables)
        values.push_back(variable.value);
    return scalarError(values.data(), values.size());
}

} // namespace tessarin
