/*
 * Runs CDirect3DEffect against a fake ID3DXEffect, so that a test decides which techniques are
 * valid and what the parameter tree holds. The fake counts references and lost and reset calls,
 * and it records the chosen technique and the parameters fetched. Device resets come from the
 * fixture's ResetDevice, and the tests then read the fake's fields to see what the effect did. A
 * fake is a local declared before the effect that holds it, and it has to outlive that effect.
 */
#include "display/device/Direct3DEffect.h"
#include "display/device/Direct3DShader.h"
#include "DisplayDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An effect interface with a list of techniques (valid or not) and a parameter tree.
class FakeEffect final : public ID3DXEffect {
public:
    // A node's own address serves as its D3DXHANDLE, so the tree must not be changed while a walk
    // holds handles; growing a vector would move its nodes.
    struct Parameter {
        std::string name;
        D3DXPARAMETER_CLASS type = D3DXPC_SCALAR;
        std::vector<Parameter> members;
    };

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    // Only counts, with no delete at zero, because the fakes are locals and their counters are
    // read after the effect has let go.
    ULONG Release() override { return --references; }

    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override
    {
        *desc = {};
        desc->Parameters = static_cast<UINT>(parameters.size());
        return D3D_OK;
    }
    HRESULT GetParameterDesc(D3DXHANDLE handle, D3DXPARAMETER_DESC* desc) override
    {
        const Parameter* p = reinterpret_cast<const Parameter*>(handle);
        *desc = {};
        desc->Name = p->name.c_str();
        desc->Class = p->type;
        desc->StructMembers = static_cast<UINT>(p->members.size());
        return D3D_OK;
    }
    D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override
    {
        const std::vector<Parameter>& list =
            parent == nullptr ? parameters : reinterpret_cast<const Parameter*>(parent)->members;
        if (index >= list.size())
            return nullptr;
        // Noted on each successful fetch, so a parameter fetched twice would appear twice, and the
        // list keeps the order of the walk.
        visited.push_back(list[index].name);
        return reinterpret_cast<D3DXHANDLE>(&list[index]);
    }
    HRESULT SetMatrix(D3DXHANDLE, const D3DXMATRIX*) override { return D3D_OK; }
    HRESULT SetMatrixPointerArray(D3DXHANDLE, const D3DXMATRIX**, UINT) override { return D3D_OK; }
    HRESULT SetVector(D3DXHANDLE, const D3DXVECTOR4*) override { return D3D_OK; }
    HRESULT SetFloat(D3DXHANDLE, float) override { return D3D_OK; }
    HRESULT SetTexture(D3DXHANDLE, IDirect3DBaseTexture9*) override { return D3D_OK; }
    // Techniques are their names; the next valid one after technique (null: from the start).
    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) override
    {
        // Finds technique by address, not by spelling. With {"!first", "second", "!third"}, null
        // starts at 0, skips "!first" and yields "second"; from there the search starts at 2,
        // skips "!third" and ends with null. An unknown handle runs off the end and gives that
        // same result.
        std::size_t i = 0;
        while (technique != nullptr && i < techniques.size() && techniques[i].c_str() != technique)
            ++i;
        for (i = technique != nullptr ? i + 1 : 0; i < techniques.size(); ++i) {
            if (techniques[i].front() != '!') {
                *next = techniques[i].c_str();
                return D3D_OK;
            }
        }
        *next = nullptr;
        // S_FALSE passes SUCCEEDED, so the end has to be told by this exact value or by the null
        // handle.
        return S_FALSE;
    }
    HRESULT SetTechnique(D3DXHANDLE technique) override
    {
        current = technique;
        return D3D_OK;
    }
    HRESULT Begin(UINT*, DWORD) override { return D3D_OK; }
    HRESULT BeginPass(UINT) override { return D3D_OK; }
    HRESULT CommitChanges() override { return D3D_OK; }
    HRESULT EndPass() override { return D3D_OK; }
    HRESULT End() override { return D3D_OK; }
    HRESULT OnLostDevice() override
    {
        ++lost;
        return D3D_OK;
    }
    HRESULT OnResetDevice() override
    {
        ++reset;
        return D3D_OK;
    }

    // Starts with the one reference the test hands to the effect, whose release brings the count
    // to 0.
    int references = 1;
    int lost = 0;
    int reset = 0;
    std::vector<std::string> techniques; // "!name": not valid on this device
    D3DXHANDLE current = nullptr;
    std::vector<Parameter> parameters;
    std::vector<std::string> visited;
};

} // namespace

using EffectTest = DisplayDeviceTest;

TEST_F(EffectTest, AnEffectWithoutAnInterfaceIsInert)
{
    CDirect3DEffect effect(device.get());
    EXPECT_EQ(effect.GetEffect(), nullptr);
    ResetDevice();
    effect.EnumerateParameters();
    EXPECT_TRUE(effect.GetParameterBindings().empty());
    EXPECT_TRUE(effect.GetTextureBindings().empty());
    EXPECT_TRUE(effect.GetNames().empty());
    effect.Release();
    EXPECT_EQ(effect.GetClassInfo()->GetParent(), CEffect::ClassRecord.record);
}

TEST_F(EffectTest, AResetSelectsTheLastValidTechnique)
{
    struct Case {
        std::vector<std::string> techniques;
        const char* current; // null: none set
    };
    const Case cases[] = {
        {{"first", "second"}, "second"},
        {{"first", "second", "!third"}, "second"},
        {{"!first", "second", "!third"}, "second"},
        {{"!only"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        FakeEffect fake;
        fake.techniques = c.techniques;
        {
            CDirect3DEffect effect(device.get(), &fake);
            ResetDevice();
            EXPECT_EQ(fake.lost, 1);
            EXPECT_EQ(fake.reset, 1);
            // current points into fake.techniques, or is null when no technique was selected;
            // EXPECT_STREQ takes two nulls as equal.
            EXPECT_STREQ(fake.current, c.current);
        }
        // The destroyed effect released its interface and left the device's list.
        EXPECT_EQ(fake.references, 0);
        ResetDevice();
        EXPECT_EQ(fake.reset, 1);
    }
}

TEST_F(EffectTest, TheParameterWalkVisitsStructMembersAndRecordsNothing)
{
    FakeEffect fake;
    fake.parameters = {
        {"world", D3DXPC_MATRIX_ROWS, {}},
        {"light",
         D3DXPC_STRUCT,
         {{"position", D3DXPC_VECTOR, {}}, {"inner", D3DXPC_STRUCT, {{"range", D3DXPC_SCALAR, {}}}}}},
        {"diffuseMap", D3DXPC_OBJECT, {}},
    };
    CDirect3DEffect effect(device.get(), &fake);
    effect.EnumerateParameters();
    // "light" reports two struct members, so the walk goes down through "inner" to "range" before
    // it reaches "diffuseMap".
    EXPECT_EQ(fake.visited, (std::vector<std::string>{"world", "light", "position", "inner", "range", "diffuseMap"}));
    EXPECT_TRUE(effect.GetParameterBindings().empty());
    EXPECT_TRUE(effect.GetTextureBindings().empty());
    // When the device goes away the interface is released entirely.
    effect.DestroyDeviceObject();
    EXPECT_EQ(effect.GetEffect(), nullptr);
    EXPECT_EQ(fake.references, 0);
}
