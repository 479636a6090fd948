#include "fit/CFit.h"

namespace tessarin {

std::vector<int> FreeVariables(const std::vector<CFitVariable>& variables) {
    std::vector<int> free;
    for (size_t j = 0; j < variables.size(); ++j)
        if (!variables[j].fixed) free.push_back(static_cast<int>(j));
    return free;
}

double CCallableFit::Evaluate(const std::vector<CFitVariable>& fitVariables) {
    std::vector<double> values;
    for (const CFitVariable& variable : fitVariables)
        values.push_back(variable.value);
    return scalarError(values.data(), static_cast<int>(values.size()));
}

} // namespace tessarin
